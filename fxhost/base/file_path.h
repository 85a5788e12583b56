// Paths as the user gives them: where the folder ends and the file name
// begins, and the name's extension.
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
