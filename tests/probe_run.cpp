// A program of tests/probes asked which files a toolkit returns.
#include "probe_run.h"

#include "temp_tree.h"

#include <glib.h>
#include <sstream>

bool RunLookupProbe(const char* program, const std::string& searchPath, const std::string& theme, long long scale,
                    const std::string& requests, std::vector<std::string>& answers)
{
    TempTree input;
    input.File("requests", requests);
    std::string scaleText = std::to_string(scale), inputPath = input / "requests";
    const gchar* argv[] = {"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" \"$3\" < \"$4\"", program, searchPath.c_str(),
                           theme.c_str(), scaleText.c_str(), inputPath.c_str(), nullptr};
    gchar* out = nullptr;
    gint status = 0;
    bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr,
                            nullptr, &out, nullptr, &status, nullptr);
    answers.clear();
    std::istringstream stream(out ? out : "");
    std::string line;
    while (std::getline(stream, line))
        answers.push_back(line);
    g_free(out);
    return ran && status == 0;
}
