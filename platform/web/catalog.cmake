# The streaming catalogue's web API, derived from the library, with the cloud's delay.
target_sources(TavorinWebStandIn PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/catalogdata.h ${CMAKE_CURRENT_LIST_DIR}/catalogdata.cpp
    ${CMAKE_CURRENT_LIST_DIR}/catalogmodule.h ${CMAKE_CURRENT_LIST_DIR}/catalogmodule.cpp)
target_link_libraries(TavorinWebStandIn PUBLIC QCoro6::Core)
