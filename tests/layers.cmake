# The include order of the source directories (see the README's Architecture).
add_test(NAME Layers.IncludesFollowTheOrder COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_layers.sh)
