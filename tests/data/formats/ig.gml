Creator "igraph version 0.10.2"
Version 1
graph
[
  directed 0
  node
  [
    id 0
  ]
  node
  [
    id 1
  ]
  node
  [
    id 2
  ]
  node
  [
    id 3
  ]
  node
  [
    id 4
  ]
  node
  [
    id 5
  ]
  node
  [
    id 6
  ]
  node
  [
    id 7
  ]
  node
  [
    id 8
  ]
  node
  [
    id 9
  ]
  node
  [
    id 10
  ]
  node
  [
    id 11
  ]
  node
  [
    id 12
  ]
  node
  [
    id 13
  ]
  node
  [
    id 14
  ]
  node
  [
    id 15
  ]
  node
  [
    id 16
  ]
  node
  [
    id 17
  ]
  node
  [
    id 18
  ]
  node
  [
    id 19
  ]
  node
  [
    id 20
  ]
  node
  [
    id 21
  ]
  node
  [
    id 22
  ]
  node
  [
    id 23
  ]
  edge
  [
    source 10
    target 4
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 20
    target 1
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 17
    target 3
    cost 1.5
    weight 1.5
  ]
  edge
  [
    source 18
    target 1
    cost 3
    weight 3
  ]
  edge
  [
    source 6
    target 1
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 7
    target 2
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 17
    target 13
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 18
    target 3
    cost 1
    weight 1
  ]
  edge
  [
    source 18
    target 1
    cost 3
    weight 3
  ]
  edge
  [
    source 18
    target 12
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 7
    target 1
    cost 3
    weight 3
  ]
  edge
  [
    source 9
    target 4
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 17
    target 4
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 18
    target 9
    cost 3
    weight 3
  ]
  edge
  [
    source 21
    target 5
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 20
    target 6
    cost 1.5
    weight 1.5
  ]
  edge
  [
    source 17
    target 3
    cost 4
    weight 4
  ]
  edge
  [
    source 18
    target 2
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 19
    target 6
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 21
    target 17
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 14
    target 10
    cost 3
    weight 3
  ]
  edge
  [
    source 14
    target 11
    cost 1.5
    weight 1.5
  ]
  edge
  [
    source 7
    target 5
    cost 4
    weight 4
  ]
  edge
  [
    source 7
    target 2
    cost 3
    weight 3
  ]
  edge
  [
    source 16
    target 9
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 23
    target 10
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 19
    target 9
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 16
    target 3
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 10
    target 5
    cost 1
    weight 1
  ]
  edge
  [
    source 15
    target 13
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 21
    target 2
    cost 3
    weight 3
  ]
  edge
  [
    source 18
    target 10
    cost 1.5
    weight 1.5
  ]
  edge
  [
    source 22
    target 11
    cost 3
    weight 3
  ]
  edge
  [
    source 18
    target 15
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 15
    target 8
    cost 4
    weight 4
  ]
  edge
  [
    source 21
    target 2
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 23
    target 22
    cost 1.5
    weight 1.5
  ]
  edge
  [
    source 20
    target 18
    cost 4
    weight 4
  ]
  edge
  [
    source 14
    target 9
    cost 4
    weight 4
  ]
  edge
  [
    source 21
    target 12
    cost 1.5
    weight 1.5
  ]
  edge
  [
    source 14
    target 0
    cost 1.5
    weight 1.5
  ]
  edge
  [
    source 19
    target 5
    cost 0.5
    weight 0.5
  ]
  edge
  [
    source 15
    target 1
    cost 1
    weight 1
  ]
  edge
  [
    source 9
    target 4
    cost 4
    weight 4
  ]
  edge
  [
    source 12
    target 7
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 15
    target 2
    cost 1
    weight 1
  ]
  edge
  [
    source 14
    target 12
    cost 3
    weight 3
  ]
  edge
  [
    source 8
    target 4
    cost 2.25
    weight 2.25
  ]
  edge
  [
    source 17
    target 8
    cost 4
    weight 4
  ]
  edge
  [
    source 13
    target 11
    cost 4
    weight 4
  ]
]
