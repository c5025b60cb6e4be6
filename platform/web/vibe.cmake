target_sources(TavorinWebStandIn PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/llmmodule.h ${CMAKE_CURRENT_LIST_DIR}/llmmodule.cpp)
