# Third-party libraries, all from Debian packages (see scripts/install_deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Boost 1.74 REQUIRED CONFIG)
find_package(spdlog REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)

# MuPDF ships static archives only; its own dependencies stay dynamic (libmujs.a is not PIC).
find_path(MUPDF_INCLUDE_DIR mupdf/fitz.h REQUIRED)
find_library(MUPDF_LIBRARY NAMES libmupdf.a mupdf REQUIRED)
find_library(MUPDF_THIRD_LIBRARY NAMES libmupdf-third.a mupdf-third REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_library(JBIG2DEC_LIBRARY jbig2dec REQUIRED)
find_library(JPEG_LIBRARY jpeg REQUIRED)
find_library(OPENJP2_LIBRARY openjp2 REQUIRED)
find_library(MUJS_LIBRARY NAMES libmujs.so mujs REQUIRED)
find_package(ZLIB REQUIRED)
# The engine's Flate filter inflates whole streams with libdeflate (it replaces MuPDF's object).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

# Whatever else this distribution's MuPDF build was linked against (its pkg-config file lists it;
# newer Debian releases add libraries such as harfbuzz) is appended by name, so the shared
# versions are taken.
pkg_check_modules(MUPDF_PC QUIET mupdf)
set(MUPDF_EXTRA_LIBRARIES "")
foreach(library IN LISTS MUPDF_PC_STATIC_LIBRARIES)
  if(NOT library MATCHES "^mupdf(-third)?$")
    list(APPEND MUPDF_EXTRA_LIBRARIES ${library})
  endif()
endforeach()

add_library(kivo_mupdf INTERFACE)
target_include_directories(kivo_mupdf SYSTEM INTERFACE ${MUPDF_INCLUDE_DIR})
# gumbo by its file path: CMake keeps only the first PkgConfig::GUMBO on a link line, which can come
# before libmupdf.a, and an executable that uses no gumbo itself then misses MuPDF's references.
target_link_libraries(kivo_mupdf INTERFACE
  PkgConfig::LIBDEFLATE ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY} PkgConfig::FREETYPE ${JBIG2DEC_LIBRARY} ${JPEG_LIBRARY}
  ${OPENJP2_LIBRARY} ZLIB::ZLIB ${GUMBO_LINK_LIBRARIES} ${MUJS_LIBRARY} ${MUPDF_EXTRA_LIBRARIES} m)
# The engine reads plain decimals itself (formats/pdf/engine/short_reals.cpp) and hands the rest to
# the library's fz_atof, reached as __real_fz_atof. The wrapper is asked for from the start, so
# that its object comes out of the engine's archive in every program, including those that never
# open a session (a fuzz target that drives one filter).
target_link_options(kivo_mupdf INTERFACE "LINKER:--wrap=fz_atof" "LINKER:--undefined=__wrap_fz_atof")
