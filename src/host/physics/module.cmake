# Colliders, bodies, triggers and casts run on Bullet.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
fieldops_link(fieldops_physics PkgConfig::BULLET fieldops_mesh) # mesh colliders read their triangles
