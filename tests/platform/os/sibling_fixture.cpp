// A stand-in sibling module for the tests: each export appends its name to the file named by
// TOVRA_SIBLING_LOG, so a test sees what was called and in which order. Built twice: with its
// window export and without it (SIBLING_NO_WINDOW).
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

void logCall(const char* name)
{
    const char* path = std::getenv("TOVRA_SIBLING_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", name);
        std::fclose(f);
    }
}

// "新品001" in Big5, as the product module hands back the code it created.
const char kNewId[] = "\xb7\x73\xab\x7e"
                      "001";

}  // namespace

extern "C" {

#ifndef SIBLING_NO_WINDOW
__attribute__((visibility("default"))) void ShowForm2() { logCall("ShowForm2"); }
#endif

__attribute__((visibility("default"))) const char* GetNewID()
{
    logCall("GetNewID");
    return kNewId;
}

__attribute__((visibility("default"))) void ShowDlg()
{
    logCall("ShowDlg");
    throw std::runtime_error("讀取失敗");
}
}
