target_sources(TavorinWebStandIn PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/webanswer.h ${CMAKE_CURRENT_LIST_DIR}/webanswer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/weblibrary.h ${CMAKE_CURRENT_LIST_DIR}/weblibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webmodule.h ${CMAKE_CURRENT_LIST_DIR}/webmodule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webrequest.h ${CMAKE_CURRENT_LIST_DIR}/webrequest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webstandin.h ${CMAKE_CURRENT_LIST_DIR}/webstandin.cpp)
