target_sources(TavorinServices PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/webclient.h ${CMAKE_CURRENT_LIST_DIR}/webclient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webreply.h ${CMAKE_CURRENT_LIST_DIR}/webreply.cpp
    ${CMAKE_CURRENT_LIST_DIR}/weberror.h ${CMAKE_CURRENT_LIST_DIR}/weberror.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serviceendpoints.h ${CMAKE_CURRENT_LIST_DIR}/serviceendpoints.cpp
    ${CMAKE_CURRENT_LIST_DIR}/secretstore.h ${CMAKE_CURRENT_LIST_DIR}/secretstore.cpp)
