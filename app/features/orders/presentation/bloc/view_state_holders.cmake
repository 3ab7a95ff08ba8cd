# The board's view-state holders: search, sort, show-completed and pagination.
target_sources(kds_app_lib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/order_search_cubit.h ${CMAKE_CURRENT_LIST_DIR}/order_search_cubit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_sort_cubit.h ${CMAKE_CURRENT_LIST_DIR}/order_sort_cubit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/show_completed_cubit.h ${CMAKE_CURRENT_LIST_DIR}/show_completed_cubit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_pagination_state.h ${CMAKE_CURRENT_LIST_DIR}/order_pagination_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_pagination_cubit.h ${CMAKE_CURRENT_LIST_DIR}/order_pagination_cubit.cpp)
