target_sources(TavorinWebStandIn PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/artworkmodule.h ${CMAKE_CURRENT_LIST_DIR}/artworkmodule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/itunesmodule.h ${CMAKE_CURRENT_LIST_DIR}/itunesmodule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lastfmmodule.h ${CMAKE_CURRENT_LIST_DIR}/lastfmmodule.cpp)
