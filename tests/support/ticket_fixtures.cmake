# kds_ticket_fixtures: writes the back office's ticket JSON from plain descriptions, for
# the order tests and the decode benchmarks. Qt Core and RapidJSON only (no gtest, no app
# code), so that bench/ can link it without the tests. Included by both; made once.
if(NOT TARGET kds_ticket_fixtures)
  add_library(kds_ticket_fixtures STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ticket_json_builder.h
    ${CMAKE_CURRENT_LIST_DIR}/ticket_json_builder.cpp)
  target_include_directories(kds_ticket_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_include_directories(kds_ticket_fixtures SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
  target_link_libraries(kds_ticket_fixtures PUBLIC Qt6::Core)
endif()
