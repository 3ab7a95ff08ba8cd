# kds_dashboard_stand: the board screen over holders of its own, for the screenshots and the
# benchmarks of the page. The application's library only (no gtest). Included by both; made
# once.
if(NOT TARGET kds_dashboard_stand)
  add_library(kds_dashboard_stand STATIC
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_stand.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboard_stand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_preferences.h
    ${CMAKE_CURRENT_LIST_DIR}/fake_preferences.cpp)
  target_include_directories(kds_dashboard_stand PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(kds_dashboard_stand PUBLIC kds_app_lib)
endif()
