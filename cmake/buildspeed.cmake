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
  add_library(tavorin_pch STATIC ${pch_source})
  target_link_libraries(tavorin_pch PRIVATE Qt6::Core)
  target_precompile_headers(tavorin_pch PRIVATE ${TAVORIN_PCH_HEADERS})
  add_library(tavorin_pch_quick STATIC ${pch_source})
  target_link_libraries(tavorin_pch_quick PRIVATE Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick)
  target_precompile_headers(tavorin_pch_quick PRIVATE ${TAVORIN_PCH_QUICK_HEADERS})
  foreach(host tavorin_pch tavorin_pch_quick)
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
  if(TARGET ${target}_qmlcache)
    set_target_properties(${target}_qmlcache PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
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
  if(quick)
    target_precompile_headers(${target} REUSE_FROM tavorin_pch_quick)
  else()
    target_precompile_headers(${target} REUSE_FROM tavorin_pch)
  endif()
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
