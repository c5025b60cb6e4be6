# Build time. Nearly all of what a source file of this project costs to compile is the
# standard library and Qt headers it includes, and every test program links the app's
# libraries again; both are paid once per file or program, so they are kept small here.
#
# - Precompiled headers: the headers most sources include are parsed once per build into a
#   precompiled header, which every target of ours reuses (tavorin_warnings marks a target
#   as ours). Targets on Qt Quick reuse a larger one that also holds the Qt GUI, QML and
#   Quick headers. A target compiled with options of its own (e.g. -march) gets one of
#   its own, since a precompiled header only serves sources compiled as it was.
# - Linking with lld when the toolchain has it: the many test programs link in a
#   fraction of the time of the default linker.
# - The generated QML cache sources are compiled a batch to a file (each lives in a
#   namespace of its own, so batching them is safe).

option(TAVORIN_PRECOMPILE_HEADERS "Compile the common standard library and Qt headers once" ON)
# A test program's own source is mostly QtTest's templates and calls into the libraries
# under test, which keep the build's optimisation; compiling it unoptimised halves its cost.
option(TAVORIN_UNITY_BUILD "Compile each library's sources a batch to a file" ON)
set(TAVORIN_TEST_OPTIMIZATION -O0 CACHE STRING "Optimisation of the test programs' own sources")

set(TAVORIN_PCH_HEADERS
    <algorithm> <array> <cmath> <coroutine> <functional> <limits> <map> <memory> <optional>
    <utility> <variant> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList> <QLocale>
    <QLoggingCategory> <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QSettings>
    <QString> <QStringList> <QTimer> <QUrl> <QVariant> <QVariantList> <QVariantMap>)
set(TAVORIN_PCH_QUICK_HEADERS ${TAVORIN_PCH_HEADERS}
    <QColor> <QGuiApplication> <QImage> <QQmlApplicationEngine> <QQmlEngine> <QQuickItem>
    <QQuickWindow> <QtQml/qqmlregistration.h>)

if(TAVORIN_PRECOMPILE_HEADERS)
  # The hosts: one empty source each, compiled with the flags every target of ours has.
  set(pch_source ${CMAKE_BINARY_DIR}/tavorin_pch.cpp)
  if(NOT EXISTS ${pch_source})
    file(WRITE ${pch_source} "// The host of a precompiled header shared by the targets of the project.\n")
  endif()
  # Four hosts: plain and Qt Quick, each also for the test programs' own sources, which are
  # compiled without optimisation (see below); a precompiled header only serves sources
  # compiled as it was.
  # The hosts for test programs are made only when the tests are built.
  set(pch_uses "")
  if(TAVORIN_BUILD_TESTS)
    list(APPEND pch_uses _test)
  endif()
  foreach(kind "" _quick)
    foreach(use "" ${pch_uses})
      set(host tavorin_pch${kind}${use})
      add_library(${host} STATIC ${pch_source})
      if(kind)
        target_link_libraries(${host} PRIVATE Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick)
        target_precompile_headers(${host} PRIVATE ${TAVORIN_PCH_QUICK_HEADERS})
      else()
        target_link_libraries(${host} PRIVATE Qt6::Core)
        target_precompile_headers(${host} PRIVATE ${TAVORIN_PCH_HEADERS})
      endif()
      if(use)
        target_compile_options(${host} PRIVATE ${TAVORIN_TEST_OPTIMIZATION})
      endif()
    endforeach()
  endforeach()
  foreach(host tavorin_pch tavorin_pch_quick)
    list(APPEND pch_hosts ${host})
    foreach(use IN LISTS pch_uses)
      list(APPEND pch_hosts ${host}${use})
    endforeach()
  endforeach()
  foreach(host IN LISTS pch_hosts)
    target_compile_definitions(${host} PRIVATE QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER _REENTRANT)
    set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endforeach()
endif()

# Whether a target links Qt Quick, directly or through a library of ours.
function(tavorin_links_quick target out)
  set(seen "")
  set(pending ${target})
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL "Qt6::Quick")
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(libs ${current} LINK_LIBRARIES)
    if(libs)
      foreach(lib ${libs})
        if(lib MATCHES "^\\$<LINK_ONLY:(.*)>$")
          set(lib ${CMAKE_MATCH_1})
        endif()
        list(APPEND pending ${lib})
      endforeach()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives a target of ours its precompiled header (and, in a sanitizer build, a program the
# libraries kept loaded); called once the whole project is read, when every target's
# libraries and options are known.
function(tavorin_finish_target target)
  get_target_property(type ${target} TYPE)
  if(TAVORIN_SANITIZE AND type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/keeplibraries.cpp)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/keeplibraries.cpp TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
  # The QML cache sources of a module are compiled sixteen to a file: each generated source
  # keeps its code in a namespace of its own, and every one of them alone pays for the Qt
  # QML headers. The module's other sources are compiled one by one as before.
  get_target_property(sources ${target} SOURCES)
  set(cached 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "/\\.rcc/qmlcache/[^/]+/[^/]+\\.cpp$")
      math(EXPR bucket "${cached} / 16")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP qmlcache_${bucket})
      math(EXPR cached "${cached} + 1")
    endif()
  endforeach()
  # A library's own sources are compiled eight to a file, in the order they are listed, so
  # that the headers and templates they share are compiled once per batch. A source that
  # must stay alone is marked with the source property TAVORIN_ALONE.
  set(grouped 0)
  if(type STREQUAL "STATIC_LIBRARY" AND TAVORIN_UNITY_BUILD)
    get_target_property(library_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^${CMAKE_BINARY_DIR}/")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${library_dir})
      get_source_file_property(alone ${source} TARGET_DIRECTORY ${target} TAVORIN_ALONE)
      if(alone)
        continue()
      endif()
      math(EXPR bucket "${grouped} / 8")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP sources_${bucket})
      math(EXPR grouped "${grouped} + 1")
    endforeach()
  endif()
  if(cached GREATER 0 OR grouped GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes a source included into a batch for a header, and a coroutine's frame for a
    # type with linkage: every coroutine that keeps a lambda or a type of the file's
    # anonymous namespace across a suspension is then said to "use the anonymous
    # namespace" in a header, though the frame never leaves its function.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(test_program FALSE)
  if(type STREQUAL "EXECUTABLE" AND source_dir MATCHES "^${CMAKE_SOURCE_DIR}/tests(/|$)")
    set(test_program TRUE)
    target_compile_options(${target} PRIVATE ${TAVORIN_TEST_OPTIMIZATION})
    # The generated moc file of a test program is nearly always empty (the test includes
    # its own moc output): loading a precompiled header would cost more than it saves.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(NOT TAVORIN_PRECOMPILE_HEADERS)
    return()
  endif()
  # The sound server's flags define _REENTRANT (what -pthread defines) for everything on
  # the bridge; the system headers read it, so every target defines it alike.
  target_compile_definitions(${target} PRIVATE _REENTRANT)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(options MATCHES "-march")
    target_precompile_headers(${target} PRIVATE ${TAVORIN_PCH_HEADERS})
    return()
  endif()
  tavorin_links_quick(${target} quick)
  set(host tavorin_pch)
  if(quick)
    set(host tavorin_pch_quick)
  endif()
  if(test_program)
    set(host ${host}_test)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  # A header that no longer fits (a definition it depends on differs) is said, not
  # silently parsed again in every source.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# Called by tavorin_warnings for every target of ours.
function(tavorin_build_speed target)
  # The target's name is spelt into the call now: a deferred call reads variables when it runs.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL tavorin_finish_target [[${target}]])")
endfunction()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TAVORIN_HAS_LLD)
if(TAVORIN_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()
