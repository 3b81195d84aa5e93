// What a program gets from the system at start: its arguments and its console.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The program's command line as UTF-8 texts, the program itself first. Where the system keeps
// the command line in UTF-16 it is read from there, so no character is lost to a code page.
std::vector<std::string> Arguments(int argc, char** argv);

// Makes the UTF-8 the programs print show correctly on a console that expects another
// encoding. Output into files and pipes stays the bytes printed.
void UseUtf8Console();

// Whether the stream is an interactive terminal (a console window).
bool IsTerminal(std::FILE* stream);

// Whether the user reads Japanese: on Windows the user's display language; elsewhere the
// locale for messages the environment names (LC_ALL, else LC_MESSAGES, else LANG).
bool UserReadsJapanese();

}  // namespace platform
