# The streaming catalogue and song identity: the catalogue client over its web API, the
# access state and the subscription offer, the song-identity store and its finder.
target_sources(TavorinServices PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/applemusicaccess.h ${CMAKE_CURRENT_LIST_DIR}/applemusicaccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/applemusiccatalog.h ${CMAKE_CURRENT_LIST_DIR}/applemusiccatalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/applemusiccatalog_walks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/applemusicoffer.h ${CMAKE_CURRENT_LIST_DIR}/applemusicoffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/catalogerror.h ${CMAKE_CURRENT_LIST_DIR}/catalogerror.cpp
    ${CMAKE_CURRENT_LIST_DIR}/catalogsong.h ${CMAKE_CURRENT_LIST_DIR}/catalogsong.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demotokens.h ${CMAKE_CURRENT_LIST_DIR}/demotokens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/songidstore.h ${CMAKE_CURRENT_LIST_DIR}/songidstore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/songidfinder.h ${CMAKE_CURRENT_LIST_DIR}/songidfinder.cpp)
