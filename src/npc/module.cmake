# An NPC finds the player through the main camera's controller.
fieldops_link(fieldops_npc fieldops_view)
