# The preview window of the Windows build: the drawing scene painted with GDI+.
if(WIN32)
  add_library(dotsweep_win_preview STATIC ${CMAKE_CURRENT_LIST_DIR}/Preview.cpp)
  target_include_directories(dotsweep_win_preview PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(dotsweep_win_preview PUBLIC dotsweep_scene platform gdiplus gdi32 user32)
endif()
