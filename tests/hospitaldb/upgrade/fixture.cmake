# Included into an earlier version's own build (CMAKE_PROJECT_INCLUDE, see
# make-fixtures): the fixtures' maker, linked against that version's code.
add_executable(make_fixture ${CMAKE_CURRENT_LIST_DIR}/make_fixture.cpp)
set_target_properties(make_fixture PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)
target_include_directories(make_fixture PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(make_fixture PRIVATE hemo_system)
