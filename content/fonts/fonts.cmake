# The game's font: Comfortaa, a rounded face under the SIL Open Font License, taken from the
# Debian package fonts-comfortaa (installed by tools/setup.sh) and copied with its license and
# font log into Resources/Fonts. Included from content/art, whose pictures use the bold face.
set(TINTWISE_FONTS_DIR ${TINTWISE_DATA_DIR}/Resources/Fonts)

execute_process(COMMAND dpkg -L fonts-comfortaa OUTPUT_VARIABLE _font_files RESULT_VARIABLE _font_rc
                ERROR_QUIET)
if(NOT _font_rc EQUAL 0)
  message(FATAL_ERROR "fonts-comfortaa is not installed: run tools/setup.sh")
endif()
string(REPLACE "\n" ";" _font_files "${_font_files}")
find_program(TINTWISE_GZIP gzip REQUIRED)

set(TINTWISE_FONT_OUTPUTS)
foreach(file IN LISTS _font_files)
  get_filename_component(name "${file}" NAME)
  if(name MATCHES "^Comfortaa-.*\\.ttf$" OR name STREQUAL "FONTLOG.txt")
    add_custom_command(OUTPUT ${TINTWISE_FONTS_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${TINTWISE_FONTS_DIR}/${name}
      DEPENDS ${file} COMMENT "Font: ${name}" VERBATIM)
    list(APPEND TINTWISE_FONT_OUTPUTS ${TINTWISE_FONTS_DIR}/${name})
    if(name STREQUAL "Comfortaa-Bold.ttf")
      set(TINTWISE_FONT_BOLD ${TINTWISE_FONTS_DIR}/${name})
    endif()
  elseif(name STREQUAL "OFL.txt.gz")
    # Debian ships the license compressed; the data folder carries it readable.
    add_custom_command(OUTPUT ${TINTWISE_FONTS_DIR}/OFL.txt
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TINTWISE_FONTS_DIR}
      COMMAND sh -c "\"$0\" -dc \"$1\" > \"$2\"" ${TINTWISE_GZIP} ${file} ${TINTWISE_FONTS_DIR}/OFL.txt
      DEPENDS ${file} COMMENT "Font: OFL.txt" VERBATIM)
    list(APPEND TINTWISE_FONT_OUTPUTS ${TINTWISE_FONTS_DIR}/OFL.txt)
  endif()
endforeach()
if(NOT TINTWISE_FONT_BOLD)
  message(FATAL_ERROR "fonts-comfortaa has no Comfortaa-Bold.ttf; reinstall it with tools/setup.sh")
endif()
add_custom_target(tintwise_fonts DEPENDS ${TINTWISE_FONT_OUTPUTS})
add_dependencies(content tintwise_fonts)
