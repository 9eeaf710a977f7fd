# Warning and sanitizer flags shared by every target of the project. Third-party headers (GoogleTest,
# Google Benchmark, CLI11, nlohmann/json) come from imported targets, whose include folders CMake passes
# as system folders, so these warnings apply to our own code only.
set(ZAX_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Wformat=2 -Wimplicit-fallthrough)

function(zax_set_warnings target)
  target_compile_options(${target} PRIVATE ${ZAX_WARNING_FLAGS})
  if(ZAX_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(ZAX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
