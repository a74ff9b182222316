# The window as a library (for the tests) and the program quillmere.
add_library(quillmere_window STATIC
  command_line.cpp
  error_display.cpp
  file_chooser.cpp
  frame_view.cpp
  glyphs.cpp
  load_runner.cpp
  main_win.cpp
  main_win_layout.cpp)
set_target_properties(quillmere_window PROPERTIES AUTOMOC ON)
target_link_libraries(quillmere_window PUBLIC quillmere_qtsupport Qt6::Widgets)

add_executable(quillmere main.cpp startup_probe.cpp)
target_link_libraries(quillmere PRIVATE quillmere_window)
