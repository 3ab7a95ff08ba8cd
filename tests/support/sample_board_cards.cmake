# kds_sample_board_cards: the back office's sample tickets as the board's cards, and tickets
# whose texts run long, for the card view tests and the screenshots of the board. Links the
# application's library and the back office, but no gtest, so that tools/screenshots can use
# it. Included by both; made once.
if(NOT TARGET kds_sample_board_cards)
  add_library(kds_sample_board_cards STATIC
    ${CMAKE_CURRENT_LIST_DIR}/sample_board_cards.h
    ${CMAKE_CURRENT_LIST_DIR}/sample_board_cards.cpp
    ${CMAKE_CURRENT_LIST_DIR}/long_text_tickets.h
    ${CMAKE_CURRENT_LIST_DIR}/long_text_tickets.cpp)
  target_include_directories(kds_sample_board_cards PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(kds_sample_board_cards PUBLIC kds_app_lib PRIVATE kds_backoffice)
endif()
