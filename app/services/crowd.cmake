# Crowd ratings: the Last.fm and iTunes Search clients, the crowd store and its model, the
# batch fetcher.
target_sources(TavorinServices PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/lastfm.h ${CMAKE_CURRENT_LIST_DIR}/lastfm.cpp ${CMAKE_CURRENT_LIST_DIR}/lastfmkeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lastfmerror.h ${CMAKE_CURRENT_LIST_DIR}/lastfmerror.cpp
    ${CMAKE_CURRENT_LIST_DIR}/applecatalog.h ${CMAKE_CURRENT_LIST_DIR}/applecatalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crowdrecord.h ${CMAKE_CURRENT_LIST_DIR}/crowdrecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crowdmodel.h ${CMAKE_CURRENT_LIST_DIR}/crowdmodel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crowdstore.h ${CMAKE_CURRENT_LIST_DIR}/crowdstore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crowdfetcher.h ${CMAKE_CURRENT_LIST_DIR}/crowdfetcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/albumkey.h ${CMAKE_CURRENT_LIST_DIR}/albumkey.cpp)
