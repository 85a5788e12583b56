// Walking the arguments of one command, with an option's value either in
// the same argument after '=' (--rect=1,2,3,4) or in the next one
// (--rect 1,2,3,4); a short option's value may also follow its letter
// (-j2, -oDIR, or -j=2 and -o=DIR), as GNU programs take them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/host_error.h"
#include "base/text_util.h"

class ArgCursor
{
  public:
    // Walks args from index first for the command named (for the messages).
    // shortWithValue holds the letters of the short options that take a value.
    ArgCursor(const std::vector<std::wstring>& args, size_t first, const char* command,
              const wchar_t* shortWithValue = L"")
        : m_args(args), m_next(first), m_command(command), m_shortWithValue(shortWithValue)
    {
    }
    bool Done() const { return m_next >= m_args.size(); }
    // The index of the argument Next will step to.
    size_t Position() const { return m_next; }
    const std::vector<std::wstring>& Args() const { return m_args; }

    // Steps to the next argument and returns it as an option sees it:
    // "--name=value" as "--name" and "-jVALUE" or "-j=VALUE" as "-j", the
    // value kept for Value.
    const std::wstring& Next()
    {
        m_raw = &m_args[m_next++];
        m_name = *m_raw;
        m_inline.reset();
        const size_t equals = m_raw->find(L'=');
        if (m_raw->compare(0, 2, L"--") == 0 && equals != std::wstring::npos && equals > 2) {
            m_name = m_raw->substr(0, equals);
            m_inline = m_raw->substr(equals + 1);
        } else if (IsShortWithValue(*m_raw) && m_raw->size() > 2) {
            m_name = m_raw->substr(0, 2);
            m_inline = m_raw->substr((*m_raw)[2] == L'=' ? 3 : 2);
        }
        return m_name;
    }
    // The argument Next stepped to, exactly as given (for file names).
    const std::wstring& Raw() const { return *m_raw; }

    // The value of the option Next returned; throws a usage HostError when
    // there is none.
    std::wstring Value()
    {
        if (m_inline)
            return *m_inline;
        if (Done())
            FailInput("option " + Utf8(m_name) + " needs a value (see fxhost " + m_command +
                      " --help)");
        return m_args[m_next++];
    }
    // Throws a usage HostError when the option Next returned, which takes
    // no value, was given one after '='.
    void NoValue() const
    {
        if (m_inline)
            FailInput("option " + Utf8(m_name) + " takes no value");
    }

  private:
    // "-X..." for a letter X of a short option that takes a value.
    bool IsShortWithValue(const std::wstring& arg) const
    {
        return arg.size() >= 2 && arg[0] == L'-' && arg[1] != L'-' &&
               std::wstring(m_shortWithValue).find(arg[1]) != std::wstring::npos;
    }

    const std::vector<std::wstring>& m_args;
    size_t m_next;
    const std::wstring* m_raw = nullptr;
    std::wstring m_name;
    std::optional<std::wstring> m_inline;
    const char* m_command;
    const wchar_t* m_shortWithValue;
};
