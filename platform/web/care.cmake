# The MusicBrainz recording search.
target_sources(TavorinWebStandIn PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/musicbrainzmodule.h ${CMAKE_CURRENT_LIST_DIR}/musicbrainzmodule.cpp)
