// The program's resources, compiled into it: the window's layout, its lamp
// pictures and its icon, by the names the layer reads them by.
#pragma once

#include <cstddef>

struct EmbeddedResource {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

extern "C" const EmbeddedResource varnolt_resources[];
extern "C" const int varnolt_resource_count;
