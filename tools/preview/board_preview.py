#!/usr/bin/env python3
"""Composes a mock game screen from the generated pictures, to look at the art the way a player will see it:
the tutorial board with the six 1s selected (outline pieces placed exactly as the game places them), one masked
brick and the tutorial hand. Needs ImageMagick's convert.

    tools/preview/board_preview.py build/dev/res /tmp/board.png
"""
import subprocess
import sys

CELL = 190
COLUMNS = ROWS = 5
BOARD_X, BOARD_Y = 35, 520  # top-left corner of the board picture on the 1080 × 1920 screen
FRAME = 30                  # board picture frame around the 950 × 950 board area
BAND = 10                   # outline band thickness
TUTORIAL = [1, 3, 1, 1, 2, 3, 3, 1, 1, 2, 3, 2, 1, 1, 2, 1, 2, 2, 3, 3, 4, 3, 1, 3, 3]


def cell_top_left(x, y):
    return BOARD_X + FRAME + CELL * x, BOARD_Y + FRAME + CELL * (ROWS - 1 - y)


def area(board, start):
    number = board[start]
    seen, todo = {start}, [start]
    while todo:
        x, y = todo.pop()
        for nx, ny in ((x, y + 1), (x, y - 1), (x - 1, y), (x + 1, y)):
            if 0 <= nx < COLUMNS and 0 <= ny < ROWS and (nx, ny) not in seen and board[(nx, ny)] == number:
                seen.add((nx, ny))
                todo.append((nx, ny))
    return seen


def main():
    res, out = sys.argv[1], sys.argv[2]
    tex = res + "/Textures/"
    board = {(x, y): TUTORIAL[x * ROWS + y] for x in range(COLUMNS) for y in range(ROWS)}
    group = area(board, (1, 2))
    args = ["/usr/bin/convert", tex + "bg_game.png"]

    def put(name, left, top):
        args.extend([tex + name + ".png", "-geometry", "+%d+%d" % (left, top), "-composite"])

    put("board", BOARD_X, BOARD_Y)
    for (x, y), n in board.items():
        left, top = cell_top_left(x, y)
        put(("brick_select_%d" if (x, y) in group else "brick_%d") % n, left, top)
        if (x, y) == (4, 0):
            put("brick_mask", left, top)
    for (x, y) in group:
        left, top = cell_top_left(x, y)
        sides = {
            "top": (x, y + 1) not in group, "bottom": (x, y - 1) not in group,
            "left": (x - 1, y) not in group, "right": (x + 1, y) not in group,
        }
        if sides["top"]: put("outline_top", left, top - BAND)
        if sides["bottom"]: put("outline_bottom", left, top + CELL)
        if sides["left"]: put("outline_left", left - BAND, top)
        if sides["right"]: put("outline_right", left + CELL, top)
        if sides["left"] and sides["top"]: put("outline_left_top", left - BAND, top - BAND)
        if sides["right"] and sides["top"]: put("outline_right_top", left + CELL, top - BAND)
        if sides["left"] and sides["bottom"]: put("outline_left_bottom", left - BAND, top + CELL)
        if sides["right"] and sides["bottom"]: put("outline_right_bottom", left + CELL, top + CELL)
    hand_left, hand_top = cell_top_left(1, 2)
    put("hand", hand_left + CELL // 2 - 56, hand_top + CELL // 2 - 6)
    args.append(out)
    subprocess.run(args, check=True)


if __name__ == "__main__":
    main()
