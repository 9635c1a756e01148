# cmake -D OUTPUT=<source> -P embed_web_content.cmake
#
# Writes the source that holds the web server's pages and images.
set(folder ${CMAKE_CURRENT_LIST_DIR}/../pform/application/network/web/content)
set(names html_index html_gain image_background image_title image_top)
set(files index.html gain.html images/background.gif images/title.gif images/top.jpg)

set(source "// Made by the build. Edit the files of the web server's folder \"content\".\n")
string(APPEND source "#include \"pform/application/network/web/content.h\"\n\nnamespace orv {\n")
foreach(name file IN ZIP_LISTS names files)
  file(READ ${folder}/${file} digits HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes ${digits})
  string(APPEND source "constexpr std::uint8_t ${name}_bytes[] = {${bytes}};\n"
                       "constinit const base::Bytes ${name} = ${name}_bytes;\n")
endforeach()
file(WRITE ${OUTPUT} "${source}}  // namespace orv\n")
