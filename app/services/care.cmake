# Library care: the MusicBrainz client and the original-year fetcher.
target_sources(TavorinServices PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/musicbrainz.h ${CMAKE_CURRENT_LIST_DIR}/musicbrainz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/musicbrainzerror.h ${CMAKE_CURRENT_LIST_DIR}/musicbrainzerror.cpp
    ${CMAKE_CURRENT_LIST_DIR}/originalyearfetcher.h ${CMAKE_CURRENT_LIST_DIR}/originalyearfetcher.cpp)
