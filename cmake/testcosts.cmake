# The order the suite's tests start in. CTest starts the tests it expects to take longest
# first; it learns their times from a run (Testing/Temporary/CTestCostData.txt), but a
# fresh build folder has none, and there it starts them in the order they were declared,
# so a long window test may start last and run on alone while the other cores idle. Until
# a run has been measured, a test's cost is set here:
# - A test that runs alone (RUN_SERIAL) goes before every other, while nothing else runs
#   yet: one that comes up later waits for the running tests to end, and the cores idle.
# - A window test costs the room it declares for a quiet machine (its TIMEOUT before the
#   margin for a busy one), which orders the window tests by their length.
# - Every other test is short, and keeps CTest's default cost.
# The costs only order the run: they limit nothing.
set(TAVORIN_SERIAL_TEST_COST 100000)

# Gives a test of the current directory its cost, when it has none yet. `room` is the
# time the test declares it needs on a quiet machine, if any.
function(tavorin_test_cost name)
  cmake_parse_arguments(C "" "ROOM" "" ${ARGN})
  get_test_property(${name} COST cost)
  if(cost)
    return()
  endif()
  get_test_property(${name} RUN_SERIAL serial)
  get_test_property(${name} TIMEOUT timeout)
  if(serial)
    if(NOT timeout)
      set(timeout 0)
    endif()
    math(EXPR cost "${TAVORIN_SERIAL_TEST_COST} + ${timeout}")
  elseif(C_ROOM)
    set(cost ${C_ROOM})
  else()
    return()
  endif()
  set_tests_properties(${name} PROPERTIES COST ${cost})
endfunction()

# Gives every test of the current directory its cost (for tests not made by the functions
# that already do so).
function(tavorin_apply_test_costs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    tavorin_test_cost(${test})
  endforeach()
endfunction()
