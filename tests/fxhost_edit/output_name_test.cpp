// Apply's output when no OUTPUT was given: the save dialog opens in the
// input's folder suggesting NAME-ripple.EXT, and the status line names the
// written file in the form in which the user gave the input.
#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include "base/file_path.h"
#include "edit/output_name.h"
#include "edit_window_fixture.h"

namespace
{

TEST(SuggestOutput, IsTheInputsFolderAndNameRippleWithAWrittenExtension)
{
    struct Case {
        const wchar_t* input;
        const wchar_t* folder;
        const wchar_t* name;
        int filterIndex;
    };
    const Case cases[] = {
        {L"C:\\pics\\photo.png", L"C:\\pics", L"photo-ripple.png", 1},
        {L"C:\\pics\\Photo.JPG", L"C:\\pics", L"Photo-ripple.JPG", 2}, // spelt as given
        {L"C:\\pics\\scan.tiff", L"C:\\pics", L"scan-ripple.tiff", 3},
        {L"C:\\pics\\grey.pgm", L"C:\\pics", L"grey-ripple.pgm", 4},
        {L"C:\\scan.bmp", L"C:\\", L"scan-ripple.png", 1}, // not written: PNG
        {L"C:\\a.b\\noext", L"C:\\a.b", L"noext-ripple.png", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.input));
        const OutputSuggestion suggestion = SuggestOutput(c.input);
        EXPECT_EQ(suggestion.folder, c.folder);
        EXPECT_EQ(suggestion.name, c.name);
        EXPECT_EQ(suggestion.filterIndex, c.filterIndex);
        EXPECT_EQ(suggestion.extension, LowerExtension(c.name));
    }
}

// The tests run with the scratch folder as the current folder, as a user
// runs fxhost in the folder of the pictures.
class InScratchFolder
{
  public:
    explicit InScratchFolder(const ScratchFolder& folder)
    {
        GetCurrentDirectoryW(MAX_PATH, m_old);
        SetCurrentDirectoryW(folder.Path(L"").c_str());
    }
    ~InScratchFolder() { SetCurrentDirectoryW(m_old); }

  private:
    wchar_t m_old[MAX_PATH];
};

TEST(UserFormOf, WritesTheChosenFileAsTheUserWroteTheInput)
{
    ScratchFolder folder;
    InScratchFolder here(folder);
    const std::wstring f = folder.Path(L""); // ends in '\'
    const std::wstring parent = SplitPath(f.substr(0, f.size() - 1)).folder;
    struct Case {
        const wchar_t* input;
        std::wstring chosen, expected;
    };
    const Case cases[] = {
        {L"pics/photo.png", f + L"pics\\photo-ripple.png", L"pics/photo-ripple.png"},
        {L"pics\\photo.png", f + L"PICS\\x.png", L"pics\\x.png"}, // names ignore case
        {L"photo.png", f + L"photo-ripple.png", L"photo-ripple.png"},
        {L"pics/photo.png", f + L"out\\x.png", L"out/x.png"}, // below the current folder
        {L"pics\\photo.png", f + L"out\\x.png", L"out\\x.png"},
        {L"C:\\elsewhere\\photo.png", parent + L"x.png", parent + L"x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.input) + " and " + Narrow(c.chosen));
        EXPECT_EQ(UserFormOf(c.chosen, c.input), c.expected);
    }
    // The given input's folder, as given, even when it is a full path.
    EXPECT_EQ(UserFormOf(f + L"b.png", f + L"a.png"), f + L"b.png");
    // Elsewhere, for an input written from a Unix shell: the Unix path.
    const std::wstring unixForm = UserFormOf(parent + L"x.png", L"/elsewhere/photo.png");
    EXPECT_EQ(unixForm.find(L'\\'), std::wstring::npos) << Narrow(unixForm);
    EXPECT_EQ(unixForm.front(), L'/') << Narrow(unixForm);
    EXPECT_EQ(unixForm.substr(unixForm.size() - 6), L"/x.png");
}

// The save dialog of this thread: another test process's dialog has the
// same caption.
BOOL CALLBACK FindSaveDialog(HWND window, LPARAM result)
{
    wchar_t caption[64] = L"";
    GetWindowTextW(window, caption, 64);
    if (wcscmp(caption, L"Apply the effect to") != 0)
        return TRUE;
    *(HWND*)result = window;
    return FALSE;
}
HWND ThreadsSaveDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindSaveDialog, (LPARAM)&found);
    return found;
}

// The save dialog as the user meets it: where it stands once it has come
// up and what it suggests are read from a timer of the dialog's loop, then
// it is accepted as it stands.
struct SaveDialogSeen {
    static std::wstring s_folder, s_name;
    static bool s_seen;
    static void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD)
    {
        HWND dialog = ThreadsSaveDialog();
        if (!dialog || s_seen)
            return;
        wchar_t text[MAX_PATH] = L"";
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, (LPARAM)text);
        s_folder = text;
        text[0] = L'\0';
        SendMessageW(dialog, CDM_GETSPEC, MAX_PATH, (LPARAM)text);
        s_name = text;
        s_seen = true;
        KillTimer(nullptr, timer);
        // Without a suggestion there is nothing to accept.
        PostMessageW(dialog, WM_COMMAND, s_name.empty() ? IDCANCEL : IDOK, 0);
    }
};
std::wstring SaveDialogSeen::s_folder, SaveDialogSeen::s_name;
bool SaveDialogSeen::s_seen = false;

TEST_F(EditWindowTest, TheSaveDialogSuggestsNameRippleInTheInputsFolder)
{
    InScratchFolder here(m_folder);
    Open(60, 40, nullptr, SIZE{800, 600}, L"input.png", L"");
    struct Case {
        std::wstring input; // as the user gave it
        std::wstring shown; // the status line's name of the written file
    };
    const Case cases[] = {
        {m_folder.Path(L"input.png"), m_folder.Path(L"input-ripple.png")},
        {L"input.png", L"input-ripple.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.input));
        DeleteFileW(m_folder.Path(L"input-ripple.png").c_str());
        m_options.apply.input = c.input;
        SaveDialogSeen::s_seen = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, &SaveDialogSeen::Look);
        Click(kIdApply);
        KillTimer(nullptr, timer);
        ASSERT_TRUE(SaveDialogSeen::s_seen) << "no save dialog";
        const std::wstring folder = m_folder.Path(L"");
        EXPECT_EQ(SaveDialogSeen::s_folder, folder.substr(0, folder.size() - 1));
        EXPECT_EQ(SaveDialogSeen::s_name, L"input-ripple.png");
        EXPECT_TRUE(FileExists(m_folder.Path(L"input-ripple.png")));
        EXPECT_EQ(m_window->StatusText().find(L"Wrote " + c.shown + L" with "), 0u)
            << Narrow(m_window->StatusText());
    }
}

// The save dialog given a name, and the message boxes that came up after it.
struct SaveDialogGiven {
    static std::wstring s_name;
    static int s_boxes;
    static void CALLBACK Type(HWND, UINT, UINT_PTR timer, DWORD)
    {
        HWND dialog = ThreadsSaveDialog();
        if (!dialog)
            return;
        KillTimer(nullptr, timer);
        SendMessageW(dialog, CDM_SETCONTROLTEXT, edt1, (LPARAM)s_name.c_str());
        SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, (LPARAM)s_name.c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
    // Counts and answers No to every message box of the edit window.
    static LRESULT CALLBACK AnswerNo(int code, WPARAM wParam, LPARAM lParam)
    {
        wchar_t caption[64] = L"";
        if (code == HCBT_ACTIVATE && GetWindowTextW((HWND)wParam, caption, 64) &&
            wcscmp(caption, L"fxhost edit") == 0) {
            ++s_boxes;
            PostMessageW((HWND)wParam, WM_COMMAND, IDNO, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};
std::wstring SaveDialogGiven::s_name;
int SaveDialogGiven::s_boxes = 0;

// The input chosen in the save dialog is refused at once, without asking to
// replace it; another existing file is written only when the user says Yes,
// and a No leaves it as it was.
TEST_F(EditWindowTest, TheSaveDialogsInputIsRefusedBeforeAnyReplaceQuestion)
{
    InScratchFolder here(m_folder);
    Open(60, 40, nullptr, SIZE{800, 600}, L"input.png", L"");
    m_options.apply.input = L"input.png";
    const std::wstring input = m_folder.Path(L"input.png");
    ASSERT_TRUE(CopyFileW(input.c_str(), m_folder.Path(L"other.png").c_str(), FALSE));
    HANDLE file = CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    const DWORD inputSize = GetFileSize(file, nullptr);
    CloseHandle(file);
    struct Case {
        const wchar_t* name;
        const wchar_t* status; // how the status line starts
        int boxes;
    };
    const Case cases[] = {
        {L"input.png", L"Apply: cannot write 'input.png': it is the INPUT file", 0},
        {L"other.png", L"", 1},
    };
    HHOOK hook =
        SetWindowsHookExW(WH_CBT, SaveDialogGiven::AnswerNo, nullptr, GetCurrentThreadId());
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        const std::wstring before = m_window->StatusText();
        SaveDialogGiven::s_name = c.name;
        SaveDialogGiven::s_boxes = 0;
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, &SaveDialogGiven::Type);
        Click(kIdApply);
        KillTimer(nullptr, timer);
        EXPECT_EQ(c.boxes, SaveDialogGiven::s_boxes);
        if (c.status[0])
            EXPECT_EQ(0u, m_window->StatusText().find(c.status)) << Narrow(m_window->StatusText());
        else
            EXPECT_EQ(before, m_window->StatusText());
    }
    UnhookWindowsHookEx(hook);
    file = CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    EXPECT_EQ(inputSize, GetFileSize(file, nullptr));
    CloseHandle(file);
    EXPECT_FALSE(FileExists(m_folder.Path(L".other.png.fxhost-partial")));
}

} // namespace
