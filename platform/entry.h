// The program entry: the layer's main() creates the application and calls the
// program's WinMain, whose result is the process exit code.
#pragma once

using HINSTANCE = void*;
using LPSTR = char*;

int WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show_command);
