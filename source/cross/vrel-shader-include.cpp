// Shader includes: expanding #include "FILE" with #line directives that keep every file's lines.
#include "vrel-shader-include.h"

#include <sstream>

#include "vrel/vrel-packed.h"

// One snippet compiled into the program. The name is matched whole, with its "vrel/" in front.
struct ReadyShader {
    const char* name;
    const char* text;
};
extern const ReadyShader SHADER_SNIPPETS[];
extern const int SHADER_SNIPPETS_COUNT;

// Counts every open text, the outermost shader too, so at most 32 are open at once.
static const size_t MOST_NESTED = 32;
// Shared by _Include_Line, which packs file and line into one number, and ShaderInclude_Where,
// which splits it. A text must stay under this many lines or its numbers run into the next file's.
static const long LINES_PER_FILE = 100000;

// The directive that numbers the next line as line of file source.
static std::string _Include_Line(int source, long line)
{
    return "#line " + std::to_string(source * LINES_PER_FILE + line) + " " + std::to_string(source) + "\n";
}

std::string ShaderInclude_Where(const ExpandedShader& expanded, long line)
{
    size_t source = static_cast<size_t>(line / LINES_PER_FILE);
    if (source >= expanded.files.size()) return expanded.files[0] + ":" + std::to_string(line);
    return expanded.files[source] + ":" + std::to_string(line % LINES_PER_FILE);
}

const char* ShaderInclude_Snippet(const std::string& name)
{
    for (int i = 0; i < SHADER_SNIPPETS_COUNT; ++i)
        if (name == SHADER_SNIPPETS[i].name) return SHADER_SNIPPETS[i].text;
    return nullptr;
}

// A #version line is the framework's to write, and a byte-order mark no compiler takes; the line
// stays (blank), so the line numbers stay the file's own.
std::string ShaderInclude_Prepared(const std::string& text)
{
    std::string prepared = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
    size_t start = prepared.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && prepared.compare(start, 8, "#version") == 0) {
        size_t end = prepared.find('\n', start);
        prepared.replace(start, (end == std::string::npos ? prepared.size() : end) - start, "");
    }
    return prepared;
}

bool ShaderInclude_ReadFile(const std::string& path, std::string* text) { return vrel_ReadFile(path.c_str(), text); }

// The included name in a line's #include "NAME"; false when the line is no #include. A malformed one
// gives an empty name.
static bool _Include_Directive(const std::string& line, std::string* name)
{
    size_t at = line.find_first_not_of(" \t");
    // Only the start of the line is looked at, so "// #include" is ordinary text. An #include
    // inside an #if is expanded whether or not the condition holds.
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) return false;
    size_t open = line.find('"', at + 8), close = open == std::string::npos ? open : line.find('"', open + 1);
    // Anything but blanks before the first quote makes the directive malformed; text after the
    // closing quote is ignored.
    bool onlySpace = open != std::string::npos && line.find_first_not_of(" \t", at + 8) == open;
    *name = onlySpace && close != std::string::npos ? line.substr(open + 1, close - open - 1) : "";
    return true;
}

// Where an include is found: a snippet of the framework's, or beside the including file.
static std::string _Include_Path(const std::string& name, const std::string& includer, bool fromFile)
{
    // A "vrel/" name with no such snippet is looked for as a file like others.
    if (name.compare(0, 5, "vrel/") == 0 && ShaderInclude_Snippet(name) != nullptr) return name;
    size_t slash = includer.rfind('/');
    // From "shaders/a.frag", "lib/b.glsl" gives "shaders/lib/b.glsl", and an include in that file
    // starts from "shaders/lib/".
    return fromFile && slash != std::string::npos ? includer.substr(0, slash + 1) + name : name;
}

struct Expansion {
    ExpandedShader* out;
    std::vector<std::string> including; // the files whose includes are being expanded, outermost first
};

static bool _Include_Fail(Expansion* expansion, const std::string& file, int line, const std::string& why)
{
    expansion->out->error = file + ":" + std::to_string(line) + ": " + why;
    return false;
}

// Declared ahead because this and _Include_One call each other, once per nested include.
static bool _Include_ExpandText(Expansion* expansion, const std::string& text, int source, bool fromFile);

static bool _Include_One(Expansion* expansion, const std::string& name, int line, int source, bool fromFile)
{
    // This refers into the including list, so it is used only before the push_back below, which
    // may move the strings.
    const std::string& includer = expansion->including.back();
    if (name.empty()) return _Include_Fail(expansion, includer, line, "#include takes a file name in double quotes");
    std::string path = _Include_Path(name, includer, fromFile);
    // Only the open chain is compared, so a file may be included twice side by side and is then
    // expanded twice. Paths are compared as spelled; a loop that spells them differently ends at
    // the nesting limit.
    for (const std::string& open : expansion->including)
        if (open == path) return _Include_Fail(expansion, includer, line, "including " + name + " again inside itself (an include loop)");
    if (expansion->including.size() >= MOST_NESTED)
        return _Include_Fail(expansion, includer, line, "includes nested more than " + std::to_string(MOST_NESTED) + " deep");
    std::string text;
    const char* snippet = ShaderInclude_Snippet(path);
    if (snippet != nullptr) text = snippet;
    else if (!ShaderInclude_ReadFile(path, &text)) return _Include_Fail(expansion, includer, line, "cannot read the included file " + path);
    ExpandedShader* out = expansion->out;
    // Taken before the push_back, so the number is the file's index in files.
    int index = static_cast<int>(out->files.size());
    out->files.push_back(path);
    out->text += _Include_Line(index, 1);
    expansion->including.push_back(path);
    bool expanded = _Include_ExpandText(expansion, ShaderInclude_Prepared(text), index, snippet == nullptr);
    expansion->including.pop_back();
    out->text += _Include_Line(source, line + 1);
    return expanded;
}

static bool _Include_ExpandText(Expansion* expansion, const std::string& text, int source, bool fromFile)
{
    std::istringstream lines(text);
    std::string line, name;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!_Include_Directive(line, &name)) {
            // The last line gets a newline even where the file has none, so that a #line written
            // next starts a line of its own.
            expansion->out->text += line + "\n";
            continue;
        }
        if (!_Include_One(expansion, name, number, source, fromFile)) return false;
    }
    return true;
}

bool ShaderInclude_Expand(const std::string& text, const std::string& file, bool fromFile, ExpandedShader* out)
{
    *out = ExpandedShader();
    // Set before anything can fail, since callers read files[0] for their messages even after an
    // error.
    out->files.push_back(file);
    Expansion expansion = {out, {file}};
    return _Include_ExpandText(&expansion, text, 0, fromFile);
}
