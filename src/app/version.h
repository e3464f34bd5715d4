// The program's version, as "--version" prints it.
#pragma once

// The version this executable was built as: the project's version, with the commit it was
// built from when the build knew it ("0.1.0+g1a2b3c4"). Defined by a file the build writes.
const char* vornex_version();

// Writes "vornex VERSION" and one newline to standard output.
void print_version();
