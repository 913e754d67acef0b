// What a screen reader in another process reads of the running program's
// window, through the platform's accessibility (MSAA), for the operator's
// scenario under Wine. Each line read from standard input asks for the window
// captioned as the argument says; the answer is its tree, one object or element
// a line (depth, role, state, name and value, by tabs), then an empty line, or
// only the empty line while no such window is there.
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/support/msaa_tree.h"

namespace {

// A tab or line break in a name would split the answer's fields.
std::string one_field(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: msaa_reader CAPTION\n";
        return 2;
    }
    if (FAILED(CoInitialize(nullptr))) return 1;
    const std::wstring caption = to_wide(argv[1]);
    for (std::string request; std::getline(std::cin, request);) {
        if (const HWND window = FindWindowW(nullptr, caption.c_str()))
            for (const msaa::Seen& seen : msaa::tree_of(window))
                std::printf("%d\t%ld\t%ld\t%s\t%s\n", seen.depth, static_cast<long>(seen.role),
                            static_cast<long>(seen.state), one_field(seen.name).c_str(),
                            one_field(seen.value).c_str());
        std::printf("\n");
        std::fflush(stdout);
    }
    CoUninitialize();
    return 0;
}
