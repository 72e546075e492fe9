#pragma once
// Checks a Detour tile's bytes before Detour sees them. Detour trusts every count, offset and
// index in a tile (it writes its link list by the header's counts), so a tile read from a file
// must be proven to hold together: each section inside the data, each index inside its
// section, each figure finite. The cache's checksum only catches damage, not a crafted file.
#include <cstddef>
#include <string>

// True when `data` is a whole tile Detour can take; otherwise false and `why` says what is wrong.
bool CheckNavMeshTile(const unsigned char* data, size_t size, std::string& why);
