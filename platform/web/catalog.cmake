# The streaming catalogue's web API, derived from the library, with the cloud's delay.
target_sources(TavorinWebStandIn PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/catalogdata.h ${CMAKE_CURRENT_LIST_DIR}/catalogdata.cpp
    ${CMAKE_CURRENT_LIST_DIR}/catalogmodule.h ${CMAKE_CURRENT_LIST_DIR}/catalogmodule.cpp)
target_link_libraries(TavorinWebStandIn PUBLIC QCoro6::Core)

# The catalogue's preview clip: 30 s of AAC in an M4A file, made at build time by Debian's
# ffmpeg. Without ffmpeg the stand-in serves a WAV it makes itself.
target_sources(TavorinWebStandIn PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/previewclip.h ${CMAKE_CURRENT_LIST_DIR}/previewclip.cpp)
find_program(TAVORIN_FFMPEG ffmpeg)
if(TAVORIN_FFMPEG)
  set(preview_clip ${CMAKE_CURRENT_BINARY_DIR}/preview.m4a)
  add_custom_command(OUTPUT ${preview_clip}
      COMMAND ${TAVORIN_FFMPEG} -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30"
              -af "volume=0.3" -c:a aac -b:a 96k -movflags +faststart ${preview_clip}
      COMMENT "Making the catalogue stand-in's preview clip")
  set_source_files_properties(${preview_clip} PROPERTIES QT_RESOURCE_ALIAS preview.m4a)
  qt_add_resources(TavorinWebStandIn "webstandin_preview" PREFIX "/webstandin" FILES ${preview_clip})
else()
  message(STATUS "ffmpeg not found: the catalogue stand-in serves its preview clip as WAV")
endif()
