# Settings live in one SQLite database.
find_package(SQLite3 REQUIRED)
target_link_libraries(fieldops_store PRIVATE SQLite::SQLite3)
