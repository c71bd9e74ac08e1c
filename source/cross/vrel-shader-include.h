// vrel-shader-include: #include "FILE" in a shader's text, expanded before it is compiled. FILE is
// found beside the file that includes it (for a shader made from text, in the current folder), or,
// named "vrel/...", among the framework's own snippets, compiled in: "vrel/noise.glsl",
// "vrel/sdf.glsl", "vrel/colour.glsl".
//
// Each piece keeps its own line numbers: a #line directive goes before and after every included text.
// Drivers do not all report the source-string number of an error (Mesa gives 0 for some), so the
// line numbers themselves say the file: file N's lines are numbered from N * 100000 + 1
// (ShaderInclude_Where turns a compiler's line back into FILE:LINE). An include that cannot be read, an include loop and a malformed #include are
// errors "FILE:LINE: why" of the file that has the #include.
#pragma once
#include <string>
#include <vector>

struct ExpandedShader {
    std::string text;               // to compile
    std::vector<std::string> files; // by source-string number: 0 the shader's own, then each included file
    std::string error;              // "FILE:LINE: why" when an include failed, else ""
};

// text: the shader's own (already prepared), file: its path or, for text, its name.
bool ShaderInclude_Expand(const std::string& text, const std::string& file, bool fromFile, ExpandedShader* out);
std::string ShaderInclude_Where(const ExpandedShader& expanded, long line); // "FILE:LINE" of a compiler's line
const char* ShaderInclude_Snippet(const std::string& name); // the compiled-in text of "vrel/NAME", null when none
std::string ShaderInclude_Prepared(const std::string& text); // without a byte-order mark, a #version line blanked
bool ShaderInclude_ReadFile(const std::string& path, std::string* text); // a shader's or an included file's whole text
