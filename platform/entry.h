// The program entry: the program defines WinMain, whose result is the process
// exit code. On Windows it is the process's real entry, with the platform's own
// types and calling convention; elsewhere the layer's main() calls it.
#pragma once

#ifdef _WIN32
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
#ifndef WINAPI
#define WINAPI __stdcall
#endif
#else
using HINSTANCE = void*;
#define WINAPI
#endif
using LPSTR = char*;

#ifdef _WIN32
extern "C"  // the platform's run time calls it by its plain name
#endif
    int WINAPI
    WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show_command);
