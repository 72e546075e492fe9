#pragma once
// Default flags of the scene and template fuzzers, added unless given on the command line: the
// dictionary of the scene format's keys, template names and edge numbers, and inputs long
// enough to nest past the loader's depth limits (the default 4096 bytes reach neither).
#include <cstring>
#include <string>
#include <vector>

inline void AddSceneFuzzDefaults(int* argc, char*** argv) {
    static std::vector<std::string> extra;
    static std::vector<char*> args;
    bool dict = false, maxLen = false;
    for (int i = 1; i < *argc; ++i) {
        dict = dict || std::strncmp((*argv)[i], "-dict=", 6) == 0;
        maxLen = maxLen || std::strncmp((*argv)[i], "-max_len=", 9) == 0;
    }
    if (!dict) extra.push_back(std::string("-dict=") + ALDEIA_SOURCE_DIR + "/fuzz/scene.dict");
    if (!maxLen) extra.push_back("-max_len=65536");
    args.assign(*argv, *argv + *argc);
    // Flags go before the corpus folders; libFuzzer reads "-name=value" anywhere, but keep it plain.
    for (auto& e : extra) args.insert(args.begin() + 1, e.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}
