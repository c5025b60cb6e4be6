# The language-model vibe look-ups: records and the store file, models and settings, the
# prompt and the answer reader, the client, the store service, batch choice, crowd-tag
# vibes, the look-ahead, the batch runner and the pilot.
file(GLOB vibe_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/vibe*.h ${CMAKE_CURRENT_LIST_DIR}/vibe*.cpp
    ${CMAKE_CURRENT_LIST_DIR}/claudeapi.h ${CMAKE_CURRENT_LIST_DIR}/claudeapi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookupvibesrunner.h ${CMAKE_CURRENT_LIST_DIR}/lookupvibesrunner.cpp)
target_sources(TavorinServices PRIVATE ${vibe_sources})
