# Turns the framework's ready shader files into compiled-in text (so a show finds them on any
# machine and in the browser): cmake -DOUTPUT=FILE.cpp "-DFILES=a.frag;b.frag" -P vrelEmbedShaders.cmake
set(text "// generated from the framework's shader files by cmake/vrelEmbedShaders.cmake\n")
string(APPEND text "struct ReadyShader {\n    const char* name;\n    const char* text;\n};\n")
string(APPEND text "extern const ReadyShader READY_SHADERS[];\nextern const int READY_SHADER_COUNT;\n")
string(APPEND text "const ReadyShader READY_SHADERS[] = {\n")
foreach(file ${FILES})
  file(READ ${file} content)
  get_filename_component(name ${file} NAME_WE)
  string(APPEND text "    {\"${name}\", R\"vrelshader(${content})vrelshader\"},\n")
endforeach()
list(LENGTH FILES count)
string(APPEND text "};\nconst int READY_SHADER_COUNT = ${count};\n")
file(WRITE ${OUTPUT} "${text}")
