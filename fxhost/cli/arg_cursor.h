// Walking the arguments of one command, with an option's value either in
// the same argument after '=' (--rect=1,2,3,4) or in the next one
// (--rect 1,2,3,4).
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
    ArgCursor(const std::vector<std::wstring>& args, size_t first, const char* command)
        : m_args(args), m_next(first), m_command(command)
    {
    }
    bool Done() const { return m_next >= m_args.size(); }
    // The index of the argument Next will step to.
    size_t Position() const { return m_next; }
    const std::vector<std::wstring>& Args() const { return m_args; }

    // Steps to the next argument and returns it as an option sees it:
    // "--name=value" as "--name", its value kept for Value.
    const std::wstring& Next()
    {
        m_raw = &m_args[m_next++];
        m_name = *m_raw;
        m_inline.reset();
        const size_t equals = m_raw->find(L'=');
        if (m_raw->compare(0, 2, L"--") == 0 && equals != std::wstring::npos && equals > 2) {
            m_name = m_raw->substr(0, equals);
            m_inline = m_raw->substr(equals + 1);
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
    const std::vector<std::wstring>& m_args;
    size_t m_next;
    const std::wstring* m_raw = nullptr;
    std::wstring m_name;
    std::optional<std::wstring> m_inline;
    const char* m_command;
};
