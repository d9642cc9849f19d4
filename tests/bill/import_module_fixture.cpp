// A stand-in reader and history module for the import tests, built as Dravik and as Sorwel. Like
// the real ones it leaves its data file in its own folder (the host folder): ShowDlg copies
// next_temppdt.dat there as temppdt.dat and leaves an old temppdt.dat as it is when there is
// nothing new (the clerk cancelled); ShowSearch notes whether STORYIN.CDS was still there when
// it was called, then copies next_storyin.cds as STORYIN.CDS.
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

extern "C" {
__attribute__((visibility("default"))) void ShowDlg();
__attribute__((visibility("default"))) void ShowSearch();
}

namespace {

fs::path folder()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ShowDlg), &info);
    return fs::path(info.dli_fname).parent_path();
}

void copyIfThere(const char* from, const char* to)
{
    const fs::path source = folder() / from;
    if (fs::exists(source))
        fs::copy_file(source, folder() / to, fs::copy_options::overwrite_existing);
}

}  // namespace

void ShowDlg() { copyIfThere("next_temppdt.dat", "temppdt.dat"); }

void ShowSearch()
{
    std::ofstream(folder() / "storyin_seen.txt") << (fs::exists(folder() / "STORYIN.CDS") ? "present" : "absent");
    copyIfThere("next_storyin.cds", "STORYIN.CDS");
}
