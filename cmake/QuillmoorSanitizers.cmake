# QUILLMOOR_SANITIZE: "" (none), "address" (AddressSanitizer + UndefinedBehaviorSanitizer)
# or "thread" (ThreadSanitizer). Applied to every target so that instrumented code never
# mixes with uninstrumented code of ours.
set(QUILLMOOR_SANITIZE "" CACHE STRING "Sanitizers: empty, address or thread")
set_property(CACHE QUILLMOOR_SANITIZE PROPERTY STRINGS "" address thread)

if(QUILLMOOR_SANITIZE STREQUAL "address")
  set(_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(QUILLMOOR_SANITIZE STREQUAL "thread")
  set(_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT QUILLMOOR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown QUILLMOOR_SANITIZE value '${QUILLMOOR_SANITIZE}'")
endif()

if(_san_flags)
  add_compile_options(${_san_flags})
  add_link_options(${_san_flags})
endif()
