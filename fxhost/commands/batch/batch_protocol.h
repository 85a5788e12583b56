// The lines a batch's parent and its worker processes exchange over the
// workers' standard pipes, in UTF-8, one per line:
//   worker to parent, once loaded:  "ready", or "fail CODE MESSAGE"
//   parent to worker, one file:     "INPUT<tab>OUTPUT"
//   worker to parent, that file:    "ok", or "fail CODE MESSAGE"
// The parent closes the worker's stdin when it has no more files for it;
// the worker then ends. CODE is the exit code a single-file apply would give.
#pragma once

#include <windows.h>

#include <string>

// The worker's hidden option of apply.
extern const wchar_t kBatchWorkerFlag[];
// The environment variables the parent gives its workers: the inheritable
// event it sets to stop them, and each worker's number from 0 (only the
// first gives the parameter warnings, which would otherwise come N times).
extern const wchar_t kBatchStopVariable[];
extern const wchar_t kBatchWorkerVariable[];

extern const char kReadyLine[];
extern const char kOkLine[];

// Reads one line without its line feed; false at the end of the pipe or on
// an error with nothing read.
bool ReadLine(HANDLE pipe, std::string* line);
// Writes the line and its line feed; false when the other end is gone.
bool WriteLine(HANDLE pipe, const std::string& line);

// "fail CODE MESSAGE" (line breaks in the message become spaces).
std::string FailLine(int code, const std::string& message);
// The outcome of a reply line: 0 for "ok" or "ready", else the failure's
// code and message; false when the line is neither.
bool ParseReply(const std::string& line, int* code, std::string* message);
