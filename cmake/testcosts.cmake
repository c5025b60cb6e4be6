# The order the suite's tests start in. CTest starts the tests it expects to take longest
# first, so that no long test starts last and runs on alone while the other cores idle; it
# learns the times from a run (Testing/Temporary/CTestCostData.txt), but a fresh build
# folder has none, and there it would start them in the order they were declared. The
# times below (seconds on one core of a quiet machine, measured from a whole run) stand in
# until then; a test not named here is taken as short. They order the run and limit
# nothing: a test that grows only starts a little later than it should.
set(TAVORIN_TEST_COSTS
)

# Gives the test its cost from the table above, when the table names it.
function(tavorin_test_cost name)
  list(FIND TAVORIN_TEST_COSTS ${name} at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET TAVORIN_TEST_COSTS ${at} cost)
    set_tests_properties(${name} PROPERTIES COST ${cost})
  endif()
endfunction()

# Gives every test of the current directory its cost (for tests not made by the functions
# that already do so).
function(tavorin_apply_test_costs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    tavorin_test_cost(${test})
  endforeach()
endfunction()
