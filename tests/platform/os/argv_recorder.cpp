// Stand-in sibling program for the program-start tests. Writes what it was started with to
// the file named by ARGV_RECORDER_OUT: its working folder, then each argument, every entry
// ended by a zero byte so that blanks and line breaks inside arguments stay visible. With
// ARGV_RECORDER_GATE set, it first waits (up to 20 s) for that file to appear and appends
// "released" or "timed out": a starter that waited for it would make it time out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* out = std::getenv("ARGV_RECORDER_OUT");
    if (!out)
        return 2;
    std::string record;
    char cwd[4096];
    record += getcwd(cwd, sizeof cwd) ? cwd : "?";
    record += '\0';
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record += '\0';
    }
    if (const char* gate = std::getenv("ARGV_RECORDER_GATE")) {
        bool released = false;
        for (int i = 0; i < 2000 && !released; ++i) {
            released = access(gate, F_OK) == 0;
            if (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        record += released ? "released" : "timed out";
        record += '\0';
    }
    // Written beside the target and renamed, so the test never reads half a record.
    const std::string tmp = std::string(out) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return 3;
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
    return std::rename(tmp.c_str(), out) == 0 ? 0 : 4;
}
