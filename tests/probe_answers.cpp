// The answers of a toolkit's probe (tests/probes) to lines of "SIZE NAME", one line each.
#include "probe_answers.h"

#include "temp_tree.h"

#include <cstdio>

namespace {

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::vector<std::string> AskProbe(const std::string& program, const std::string& folder, const std::string& theme,
                                  const std::string& mode, const std::vector<std::string>& lines)
{
    TempTree input;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    input.File("requests", text);
    std::string command = Quoted(program) + " " + Quoted(folder) + " " + Quoted(theme) + " " + Quoted(mode) + " < " +
                          Quoted(input / "requests") + " 2>/dev/null";
    std::vector<std::string> answers;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return answers;
    std::string line;
    for (int c; (c = fgetc(pipe)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        answers.push_back(line);
        line.clear();
    }
    pclose(pipe);
    answers.resize(lines.size());
    return answers;
}
