# Debug information in Debug builds: enough to read a failure, not more.
# - Line tables (-g1) for every unit: what a sanitizer report, a backtrace or a crash names
#   (function, file and line). Most of the debug information of a unit is the third-party
#   headers it instantiates (Beast, Asio, FlatBuffers, spdlog, GoogleTest), which a failure
#   report never needs in full.
# - Full debug information (variables, types) for the library's own code, the code under test,
#   where stepping through a failure in a debugger pays: quillmoor_library_debug_info(<target>).
# - All of it compressed (-gz): debuggers and the sanitizers' symbolizers read it as it is.
add_compile_options($<$<CONFIG:Debug>:-g1> $<$<CONFIG:Debug>:-gz>)
add_link_options($<$<CONFIG:Debug>:-gz>)

function(quillmoor_library_debug_info target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-g>)
endfunction()
