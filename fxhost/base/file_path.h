// Paths as the user gives them: where the folder ends and the file name
// begins, the name's extension, what the path names on disk, and the form
// the system takes it in.
#pragma once

#include <string>

// A path cut after its last '\', '/' or drive colon: the folder keeps that
// separator, so folder + name is the path again. The folder is empty when
// the path is a bare name.
struct PathParts {
    std::wstring folder;
    std::wstring name;
};
PathParts SplitPath(const std::wstring& path);

// The extension of a path's file name, lower case, without the dot; empty
// when the name has none.
std::wstring LowerExtension(const std::wstring& path);

// The folder part of a path in the user's own spelling, without the
// separator that ends it: "nodir" for "nodir/out.png", "/" for "/out.png",
// "C:\" for "C:\out.png". Empty for a bare name (the current folder).
std::wstring FolderOf(const std::wstring& path);

// When a folder or file name in the path holds a character that Windows
// allows in no name (" < > | ? * or a control character; ':' but for a
// drive's), the reason to give: "'a"b' is a name Windows cannot use (it
// holds '"')", naming the path up to that name as the user wrote it.
// Empty when every name is one Windows can use.
std::string UnusableNameReason(const std::wstring& path);
// What exists under the path: nothing, a file or a folder.
enum class PathKind { Missing, File, Folder };
PathKind KindOf(const std::wstring& path);

// The path as the system takes it. Under Wine an absolute Unix path
// ("/x/y.dll") becomes the drive path Wine reaches it by ("Z:\x\y.dll");
// every other path stays as it is.
std::wstring SystemPath(const std::wstring& path);
// The full path of a path, relative ones taken from the current folder; the
// path as it is when it cannot be made full.
std::wstring AbsolutePath(const std::wstring& path);
// True when two paths name the same place: their full paths are equal but
// for case.
bool SamePath(const std::wstring& a, const std::wstring& b);
